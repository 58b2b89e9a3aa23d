// Feeds arbitrary bytes to the record reader at a block size taken from the
// data, and checks every record against a byte-at-a-time model of the DOS
// text convention and the record rules.

#include <cstdlib>
#include <string>
#include <vector>

#include "input.h"
#include "memory_file.h"

namespace {

std::vector<std::string> model_records(const std::uint8_t* data, std::size_t size, bool keep_first)
{
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 0x1a; ++i)
        if (data[i] != '\r')
            text += static_cast<char>(data[i]);
    std::vector<std::string> records;
    for (std::size_t start = 0; start < text.size();) {
        if (!keep_first && ++start == text.size())
            break;
        std::size_t limit = std::min(text.size(), start + cdf::record_max);
        std::size_t end = start;
        while (end < limit && text[end] != '\n')
            ++end;
        if (end < limit)
            ++end;
        records.push_back(text.substr(start, end - start));
        start = end;
    }
    return records;
}

std::vector<std::string> read_records(cdf::Input& input, bool keep_first)
{
    std::vector<std::string> records;
    while (auto record = cdf::cdf_read_record(input, keep_first))
        records.emplace_back(*record);
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    std::size_t block_size = 1 + (data[0] | data[1] << 8) % 4096;
    bool keep_first = data[2] & 1;
    data += 3;
    size -= 3;

    MemoryFile file(data, size);
    cdf::Input input(file.path(), block_size);
    std::vector<std::string> expected = model_records(data, size, keep_first);
    if (read_records(input, keep_first) != expected)
        std::abort();
    input.rewind();
    if (read_records(input, keep_first) != expected)
        std::abort();
    return 0;
}
