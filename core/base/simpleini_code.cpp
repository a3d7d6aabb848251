// SimpleIni's code, compiled into the fuzz build. Debian's header only declares the templates and
// its library holds them compiled without the fuzzer's instrumentation, so the fuzzer saw nothing
// of the INI parser; built here, it is instrumented like the rest of the core.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

template class CSimpleIniTempl<char, SI_NoCase<char>, SI_ConvertA<char>>;
