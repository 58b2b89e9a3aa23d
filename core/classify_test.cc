#include "classify.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "described_record.h"
#include "input.h"
#include "kernels.h"

namespace {

using cdf::Kernel;

// The kernels this machine runs; the others are left out, not run with
// another kernel in their place.
std::vector<const Kernel*> runnable_kernels()
{
    std::vector<const Kernel*> runnable;
    for (const Kernel& kernel : cdf::kernels())
        if (kernel.can_run())
            runnable.push_back(&kernel);
    return runnable;
}

TEST(Classify, ThisMachineRunsEveryKernel)
{
    std::string missing;
    for (const Kernel& kernel : cdf::kernels())
        if (!kernel.can_run())
            missing.append(" ").append(kernel.name);
    // A skip, unlike a pass, puts the names of the untested kernels in the test report.
    if (!missing.empty())
        GTEST_SKIP() << "this machine can't run these kernels, whose tests are left out:" << missing;
}

// Each row of the kernel table runs the kernel that it is named for, not
// another one's code under its name, and can run it where the machine has
// its instructions; the best that this machine can run comes first.
TEST(Classify, EachRowOfTheKernelTableIsTheKernelItNames)
{
    struct Own {
        std::string_view name;
        void (*classify)(const char*, std::size_t, cdf::BlockIndex&);
    };
    const std::vector<Own> own = {
#ifdef CDF_X86_KERNELS
        {"avx2", cdf::classify_avx2},
        {"sse2", cdf::classify_sse2},
#endif
#ifdef CDF_NEON_KERNEL
        {"neon", cdf::classify_neon},
#endif
        {"plain", cdf::classify_plain},
    };
    std::span<const Kernel> table = cdf::kernels();
    ASSERT_EQ(table.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(table[i].name, own[i].name);
        EXPECT_EQ(table[i].classify, own[i].classify) << own[i].name;
        EXPECT_EQ(cdf::kernel_named(own[i].name), &table[i]) << own[i].name;
    }
#ifdef CDF_X86_KERNELS
    __builtin_cpu_init();
    bool has_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    EXPECT_EQ(cdf::kernel_named("avx2")->can_run(), has_avx2);
    EXPECT_TRUE(cdf::kernel_named("sse2")->can_run());
#endif
    auto runnable
        = std::find_if(table.begin(), table.end(), [](const Kernel& kernel) { return kernel.can_run(); });
    ASSERT_NE(runnable, table.end());
    EXPECT_EQ(&cdf::best_kernel(), &*runnable);
    EXPECT_EQ(&cdf::plain_kernel(), &table.back());
}

// What a block index says, in a form that compares whole.
struct Indexed {
    std::vector<std::uint32_t> line_ends;
    std::vector<std::uint32_t> rare; // the places that leave a line to the slow path
    std::vector<std::uint32_t> separators;
    // The place of the first Ctrl-Z, or the block's size where there is none.
    std::size_t ctrl_z;
    bool operator==(const Indexed&) const = default;
};

std::vector<std::uint32_t> listed(const cdf::Positions& positions)
{
    std::vector<std::uint32_t> list;
    for (const std::uint32_t* at = positions.begin(); *at != cdf::Positions::sentinel; ++at)
        list.push_back(*at);
    return list;
}

Indexed indexed(const Kernel& kernel, const std::string& block)
{
    cdf::BlockIndex index(block.size());
    kernel.classify(block.data(), block.size(), index);
    Indexed result{listed(index.line_ends), listed(index.rare_places), {}, index.end};
    // One bit for each byte, 64 to a word: place 70 is bit 6 of word 1. Places from index.end on
    // aren't looked at.
    for (std::size_t i = 0; i < index.end; ++i)
        if (index.separator_starts[i / 64] >> (i % 64) & 1)
            result.separators.push_back(static_cast<std::uint32_t>(i));
    return result;
}

// The index by its definition, a byte at a time.
Indexed expected(const std::string& block)
{
    Indexed result{{}, {}, {}, block.find('\x1a')};
    if (result.ctrl_z == std::string::npos)
        result.ctrl_z = block.size();
    // Cut before the searches, so that nothing behind the Ctrl-Z counts and no separator reaches
    // across it.
    std::string text = block.substr(0, result.ctrl_z);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            result.line_ends.push_back(static_cast<std::uint32_t>(i));
        // The place is that of the byte behind the lone CR. A CR that ends the text marks nothing,
        // as no byte follows it.
        if (i > 0 && text[i - 1] == '\r' && text[i] != '\n')
            result.rare.push_back(static_cast<std::uint32_t>(i));
        // For an overlapping pair that starts at place 10 the rare place is 12, the quote that the
        // two separators share. compare stops at the end of the text, so a cut-off pair is simply
        // unequal.
        if (i >= 2 && text.compare(i - 2, 5, "\",\",\"") == 0)
            result.rare.push_back(static_cast<std::uint32_t>(i));
        if (text.compare(i, 3, "\",\"") == 0)
            result.separators.push_back(static_cast<std::uint32_t>(i));
    }
    return result;
}

// Blocks with a separator, an overlapping pair of them, a CR, a CR LF, a
// line feed and a Ctrl-Z at every offset of the first three chunks; and
// blocks of every byte value, Ctrl-Z last, at every offset of a chunk.
std::vector<std::string> blocks()
{
    std::vector<std::string> all;
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != 0x1a)
            every_byte += static_cast<char>(byte);
    // Ctrl-Z ends the index, so the other 255 values must come before it to be looked at.
    every_byte += '\x1a';
    for (std::size_t at = 0; at < 64; ++at)
        all.push_back(std::string(at, 'x') + every_byte);
    const std::string filler(200, 'x');
    // Each piece ends its block, has one byte behind it, or stands in a block of 200 bytes. With
    // at = 62 a three-byte separator covers 62 to 64 and so crosses from the first chunk into the
    // second.
    for (const std::string piece : {"\",\"", "\",\",\"", "\r", "\r\n", "\n", "\x1a", "\"\r,\""})
        for (std::size_t at = 0; at <= 130; ++at)
            for (std::size_t size : {at + piece.size(), at + piece.size() + 1, std::size_t{200}})
                all.push_back(filler.substr(0, at).append(piece).append(filler).substr(0, size));
    return all;
}

TEST(Classify, EveryKernelGivesTheIndexOfTheDefinition)
{
    for (const std::string& block : blocks()) {
        Indexed want = expected(block);
        for (const Kernel* kernel : runnable_kernels())
            EXPECT_EQ(indexed(*kernel, block), want)
                << kernel->name << " on " << testing::PrintToString(block);
    }
}

class TempFile {
public:
    explicit TempFile(const std::string& content)
        : path_(testing::TempDir() + "cdf_classify_test_" + std::to_string(::getpid()))
    {
        // The unnamed stream closes at the end of this statement, so the content is in the file
        // before a reader opens it.
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { (void)std::remove(path_.c_str()); }
    // A copy's destructor would delete the file under the original.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Every record of `content`, each with its first fields or the missing one.
std::vector<std::string> records(
    const std::string& content, const Kernel& kernel, std::size_t block_size, cdf::Reading reading)
{
    TempFile file(content);
    cdf::Input input(file.path(), block_size, kernel);
    std::vector<std::string> taken;
    cdf::for_each_record(
        input, reading, [&](const cdf::Record& record) { taken.push_back(cdf_test::described(record, 60)); });
    return taken;
}

// Lines whose separators, CRs and line ends fall on every offset of a
// chunk, within and across blocks.
std::string lines_at_every_offset()
{
    std::string content;
    for (std::size_t at = 0; at <= 130; ++at) {
        std::string x(at, 'x');
        content += "D" + x + "\",\"a\",\"b\r\n";
        // An overlapping pair of separators, then a plain one at the end of the line.
        content += "D" + x + "\",\",\"c\",\"\n";
        // The first CR has a quote behind it instead of a line feed, which makes it a rare place.
        content += x + "\r\"" + x.substr(0, at % 7) + "\",\"d\r\n";
        content += "D,\"" + x + "\",\"e\r\n";
        content += "\n";
    }
    return content;
}

TEST(Classify, RecordsAndFieldsAreTheSameWithEveryKernelAndBlockSize)
{
    const std::string content = lines_at_every_offset();
    // The Ctrl-Z lands inside the content, with more text behind it than before it.
    const std::string with_ctrl_z = content.substr(0, 5000) + "\x1a" + content;
    for (const std::string& input : {content, with_ctrl_z}) {
        for (cdf::Reading reading :
            {cdf::Reading::drop_first, cdf::Reading::keep_first, cdf::Reading::data_lines}) {
            std::vector<std::string> want = records(input, cdf::plain_kernel(), 1, reading);
            for (const Kernel* kernel : runnable_kernels())
                for (std::size_t block_size : {63, 64, 65, 127, 1024, 65536})
                    EXPECT_EQ(records(input, *kernel, block_size, reading), want)
                        << kernel->name << ", block size " << block_size;
        }
    }
}

// What Fields takes from each record, or the MissingField it throws.
std::vector<std::string> fields_taken(
    const std::string& content, const Kernel& kernel, std::size_t block_size, const cdf::Fields& fields)
{
    TempFile file(content);
    cdf::Input input(file.path(), block_size, kernel);
    std::vector<std::string> taken;
    cdf::for_each_record(input, cdf::Reading::drop_first, [&](const cdf::Record& record) {
        taken.push_back(cdf_test::described(std::to_string(record.number()), record, fields));
    });
    return taken;
}

TEST(Classify, FieldsFoundInOneWalkAreThoseOfFieldWithEveryKernelAndBlockSize)
{
    const std::string content = lines_at_every_offset();
    for (const std::vector<cdf::FieldNumber>& numbers :
        std::vector<std::vector<cdf::FieldNumber>>{{2, 1, 0, 2}, {1}, {0, -3}, {3, 2}, {1, 400}}) {
        cdf::Fields fields(numbers);
        // Field by field, as the careful walk takes them.
        std::vector<std::string> want;
        TempFile file(content);
        cdf::Input input(file.path(), 1, cdf::plain_kernel());
        cdf::for_each_record(input, cdf::Reading::drop_first, [&](const cdf::Record& record) {
            std::string line = std::to_string(record.number());
            std::vector<cdf::FieldNumber> ascending = numbers;
            std::sort(ascending.begin(), ascending.end());
            try {
                for (cdf::FieldNumber n : ascending)
                    (void)record.field(n);
                for (cdf::FieldNumber n : numbers)
                    line.append("|").append(record.field(n));
            } catch (const cdf::MissingField& missing) {
                cdf::FieldNumber first = *std::find_if(
                    numbers.begin(), numbers.end(), [&](cdf::FieldNumber n) { return n >= missing.number; });
                line += cdf_test::described(cdf::MissingField{first, missing.rest, missing.record});
            }
            want.push_back(line);
        });
        for (const Kernel* kernel : runnable_kernels())
            for (std::size_t block_size : {1, 63, 64, 65, 127, 1024, 65536})
                EXPECT_EQ(fields_taken(content, *kernel, block_size, fields), want)
                    << kernel->name << ", block size " << block_size << ", " << numbers.size() << " fields";
    }
}

} // namespace
