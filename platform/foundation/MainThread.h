// Views, tables, screens, user defaults and the record store belong to the
// main run loop's thread. With ZV_THREAD_CHECKS (on unless a build turns it
// off) and in debug builds their entry points check it
// and abort with the caller's file and line, so a stray call from a worker
// shows where it came from instead of corrupting state now and then.
#pragma once
namespace platform {

// The caller's place, as std::source_location gives it; clang 14 with
// libstdc++ has no std::source_location, but both compilers have the builtins.
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                          const char* function = __builtin_FUNCTION()) {
    SourceLocation where;
    where.file_ = file;
    where.line_ = line;
    where.function_ = function;
    return where;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }
  constexpr const char* function_name() const { return function_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
  const char* function_ = "";
};

// On with ZV_THREAD_CHECKS (the default) and in debug builds.
extern const bool kMainThreadChecks;

bool isMainThread();
[[noreturn]] void failOffMainThread(const char* what, const SourceLocation& where);

inline void requireMainThread(const char* what, const SourceLocation& where) {
  if (kMainThreadChecks && !isMainThread()) failOffMainThread(what, where);
}

}  // namespace platform
