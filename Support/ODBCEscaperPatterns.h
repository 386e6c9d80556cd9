// The escape scanner's three expressions and the options they are compiled with.
#pragma once

#include <unicode/uregex.h>

#include <cstdint>

namespace Orlek
{
namespace Support
{
namespace EscaperPatterns
{
// Comments (blanks in the pattern are ignored) and multi-line. Only the
// keywords are case-insensitive, each in its own (?i: ) group: the option on
// a whole expression makes ICU close every character class over case, which
// cost about ten milliseconds on the first query of a process, while the
// classes here hold the same characters either way. The one class that
// closing changed, word starts without marks, names what it dropped: the
// iotas that fold together with the combining ypogegrammeni.
constexpr std::uint32_t FLAGS = UREGEX_COMMENTS | UREGEX_MULTILINE;

// What the expressions match is the same as when the case-insensitive option
// is added to FLAGS; a test holds them to it.
constexpr std::uint32_t FLAGS_ALL_CASELESS = FLAGS | UREGEX_CASE_INSENSITIVE;

// Every alternative below consumes a given text in one way only: loops are
// possessive and their bodies disjoint, so a text that does not match fails
// without backtracking. The plain runs (other characters first, words after
// E-strings) only shorten the iteration count; the last alternative is the
// one-character rule they stand for. An unclosed bracket or comment runs to
// the end of the text, as a lexer reads it, instead of being searched for
// again from every later opener.
constexpr const char* SCAN =
    R"RE((?: [^$,{?}()"`'\[\-/\w]++
           | " [^"]*+ "
           | ` [^`]*+ `
           | ' (?<! \b (?i: E ) ' ) [^']*+ '
           | \[ [^\]]*+ (?: \] | \z )
           | -- [^\n]*+ $
           | / [*] [^*]*+ (?: [*]++ [^/*] [^*]*+ )*+ (?: [*]++ / | [*]*+ \z )
           | \b (?i: E ) ' [^'\\]*+ (?: \\ [\s\S] [^'\\]*+ )*+ '
           | (?! \b (?i: CONVERT \( | LIKE \b ) ) [\w&&[^\p{M}\u0399\u03B9\u1FBE]] \w*+
           | (?! \b (?i: CONVERT \( | LIKE \b ) ) [^$,{?}()] )*+)RE";

// Tried only where a clause starts (LookingAt), never searched for.
constexpr const char* TYPE =
    R"RE( \s*+ (  (?:    (?i: d | escape | guid | interval | ts | t ) \s*+     ( (?: - \s*+ )?      ' [^']*+ '      [-().,:/\s\w]*+    )  ) \s* [}]| (?i: oj ) | (?: (?i: call | fn ) | [?] \s*+ = \s*+ (?i: call ) ) \s*+   ( [\w.]++   | " [^"]*+ "    |  ` [^`]*+   `    | \[ [^\]]*+ \]  (?:  \s*+ [.] \s*+ \[ [^\]]*+ \]  )*+  ) \s*+   ( [(] |[}] )) \s*+ )RE";

constexpr const char* LIKE_ESCAPE =
    R"RE(((?i: LIKE ) \s*+ ( (?: ' [^']*+ ' )++ | \? | (?: " [^"]*+ " )++ ) \s*+ (?: (?i: ESCAPE ) \b \s*+ ( (?: ' [^']*+ ' )++ | \? | (?: " [^"]*+ " )++ )| \{ \s*+ (?i: ESCAPE ) \b \s*+ ( (?: ' [^']*+ ' )++ | \? | (?: " [^"]*+ " )++ ) \s*+ \} )))RE";
}  // namespace EscaperPatterns
}  // namespace Support
}  // namespace Orlek
