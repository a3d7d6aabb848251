// A configuration file opened, saved and opened again: the way through the file system, which
// costs a synchronised write per input (utl_text fuzzes the parser and the report in memory).
#include "fuzz_support.h"

#include "model/qtm_util_doc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qtm;
    const StringTable& strings = StringTable::BuiltIn(Language::English);
    fuzz::SilentPrompts prompts;
    const std::string path = fuzz::WriteScratchFile("input.utl", data, size);
    CQtmUtilDoc doc(&prompts);
    if (!doc.OnOpenDocument(path, strings))
        return 0;
    const std::string saved = fuzz::ScratchFolder() + "/saved.utl";
    if (!doc.OnSaveDocument(saved))
        return 0;
    CQtmUtilDoc again(&prompts);
    again.OnOpenDocument(saved, strings);
    return 0;
}
