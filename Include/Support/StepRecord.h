/* The per-thread step record that a test host keeps under its exported key "Orlek_stepKey". */
#pragma once

/* Shared with C test hosts: plain C, no namespace. */
#include <stdint.h>

/* Room for the prefix with its terminator; a message (prefix, step name, NUL) takes at most 999 bytes. */
#define ORLEK_STEP_PREFIX_SIZE 1000
#define ORLEK_STEP_MESSAGE_SIZE 999

struct orlek_step_record
{
    /* The host's end of the thread's socket; -1 turns stepping off for the thread.
       The driver sets it to -1 when the host answers anything but 0 or goes away. */
    int32_t socket;
    /* NUL-terminated; starts every message of the thread. */
    char prefix[ORLEK_STEP_PREFIX_SIZE];
};
