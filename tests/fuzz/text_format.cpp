// A string table parsed from the input, and each of its texts formatted with arguments of every
// kind, as messages are; the input as one pattern besides.
#include "base/string_table.h"
#include "base/text_format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qtm::FormatText(text, {7, -3.25, "COM1", 'x'});
    if (const auto table = qtm::StringTable::Parse(text))
        for (int id : table->Ids())
            qtm::FormatText(table->Text(id), {228, 1.5, "text"});
    return 0;
}
