// Reads arbitrary bytes with each kernel, at a block size and in a reading
// taken from the data: the records, their numbers and their fields must be
// the same with every kernel.

#include <cstdlib>
#include <string>
#include <vector>

#include "described_record.h"
#include "input.h"
#include "memory_file.h"

namespace {

std::vector<std::string> records(
    const std::string& path, std::size_t block_size, cdf::Reading reading, const cdf::Kernel& kernel)
{
    cdf::Input input(path, block_size, kernel);
    std::vector<std::string> taken;
    cdf::for_each_record(input, reading,
        [&](const cdf::Record& record) { taken.push_back(cdf_test::described(record, 400)); });
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    std::size_t block_size = 1 + (data[0] | data[1] << 8) % 4096;
    auto reading = static_cast<cdf::Reading>(data[2] % 3);
    MemoryFile file(data + 3, size - 3);
    const cdf::Kernel& plain_kernel = cdf::plain_kernel();
    std::vector<std::string> plain = records(file.path(), block_size, reading, plain_kernel);
    for (const cdf::Kernel& kernel : cdf::kernels())
        if (&kernel != &plain_kernel && kernel.can_run()
            && records(file.path(), block_size, reading, kernel) != plain)
            std::abort();
    return 0;
}
