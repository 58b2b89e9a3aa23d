// Feeds arbitrary bytes to the record reader at a block size taken from the
// data, and checks every record against a byte-at-a-time model of the DOS
// text convention and the record rules, and the fields that one walk takes
// from it against those of the careful walk over the model's text.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "described_record.h"
#include "input.h"
#include "memory_file.h"

namespace {

using cdf::Reading;

std::vector<std::string> model_records(const std::uint8_t* data, std::size_t size, Reading reading)
{
    std::size_t i = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    std::string text;
    for (; i < size && data[i] != 0x1a; ++i)
        if (data[i] != '\r')
            text += static_cast<char>(data[i]);
    auto end_of_line = [&](std::size_t at) {
        std::size_t lf = text.find('\n', at);
        return lf == std::string::npos ? text.size() : lf + 1;
    };
    std::vector<std::string> records;
    for (std::size_t start = 0; start < text.size();) {
        if (reading == Reading::data_lines && text.compare(start, 3, "D,\"") != 0) {
            start = end_of_line(start);
            continue;
        }
        if (reading != Reading::keep_first && ++start == text.size())
            break;
        std::size_t line_end = end_of_line(start);
        std::size_t end = std::min(line_end, start + cdf::record_max);
        records.push_back(text.substr(start, end - start));
        start = reading == Reading::data_lines ? line_end : end;
    }
    return records;
}

// Fields in any order, one twice and one empty; and one that no record has.
const std::vector<cdf::Fields>& chosen_fields()
{
    static const std::vector<cdf::Fields> chosen{cdf::Fields({3, 1, 0, 5, 1, 2}), cdf::Fields({2, 400})};
    return chosen;
}

// A record's text and the chosen fields of it, or the MissingField for them.
std::string described(const cdf::Record& record)
{
    std::string line(record.text());
    for (const cdf::Fields& fields : chosen_fields())
        line = cdf_test::described(line, record, fields);
    return line;
}

std::vector<std::string> read_records(cdf::Input& input, Reading reading)
{
    std::vector<std::string> records;
    cdf::for_each_record(
        input, reading, [&](const cdf::Record& record) { records.push_back(described(record)); });
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    std::size_t block_size = 1 + (data[0] | data[1] << 8) % 4096;
    auto reading = static_cast<Reading>(data[2] % 3);
    data += 3;
    size -= 3;

    MemoryFile file(data, size);
    cdf::Input input(file.path(), block_size);
    std::vector<std::string> expected;
    std::vector<std::uint64_t> separator_starts;
    for (const std::string& text : model_records(data, size, reading))
        expected.push_back(described(cdf::record_of_text(text, separator_starts, 0)));
    if (read_records(input, reading) != expected)
        std::abort();
    input.rewind();
    if (read_records(input, reading) != expected)
        std::abort();
    return 0;
}
