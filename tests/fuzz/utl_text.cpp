// A configuration file's text read into a document and printed as a report, all in memory: the
// parser at full speed, without the file system of utl_file.
#include "fuzz_support.h"

#include "model/qtm_util_doc.h"
#include "model/report.h"
#include "model/utl_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qtm;
    const StringTable& strings = StringTable::BuiltIn(Language::English);
    fuzz::SilentPrompts prompts;
    CQtmUtilDoc doc(&prompts);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ReadConfigurationText(doc, text, &prompts, strings))
        BuildReportLines(doc, strings);
    return 0;
}
