// ENGINE_CHECK: guards against a caller misusing the engine's API (a null
// child, a node added twice, an action run on two targets).
//
//   if (!ENGINE_CHECK(child, "NODE: addChild with a null child on %s ignored; pass a node", name)) return;
//
// The line says what was refused, then what the caller should do instead:
// whoever reads it in a log has no debugger at hand.
//
// The check is an expression: the condition's truth. When it is false it
// logs the line (a printf format and its values, evaluated only then) and,
// in builds with assertions (no NDEBUG), aborts with that line and the place
// on stderr; in release builds the caller goes on with its own fallback (a
// return, a skipped item), so the program stays consistent.
//
// Misuse lines start with the tag of their area ("NODE: ", "ACTION: ",
// "MENU: ", "EVENT: ", "DIRECTOR: ", "SCHEDULER: ", "SCROLLVIEW: ");
// isMisuseLine() recognises them, for the test fixtures' and the monkey's
// log guards. Input and I/O failures are not misuse: they return a value and
// log a line of their own.
#pragma once

#include <string>

namespace engine {

// Whether a report aborts. The default: in builds with assertions, yes.
void setMisuseFatal(bool fatal);
bool isMisuseFatal();

// Scopes that provoke a misuse on purpose (tests; nested scopes count): while
// one is open a report is logged and counted, never fatal.
void beginExpectedMisuse();
void endExpectedMisuse();

// Every misuse reported since the process started.
unsigned long misuseReportCount();

// A line that a misuse report logs (by its tag).
bool isMisuseLine(const std::string& line);

namespace detail {
// Logs the report (and aborts when fatal); false, for ENGINE_CHECK.
bool reportMisuse(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
}  // namespace detail

}  // namespace engine

#define ENGINE_CHECK(condition, ...) \
    (static_cast<bool>(condition) || ::engine::detail::reportMisuse(__FILE__, __LINE__, __VA_ARGS__))
