#pragma once

// Marks a message key literal in the sources. Every key written through it is
// checked against the en-US message files by the test suite, so a diagnostic
// never reaches an application without its text.
#define MSG_KEY(key) key
