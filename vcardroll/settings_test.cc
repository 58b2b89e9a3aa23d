#include "settings.h"

#include <gtest/gtest.h>

namespace vcardroll {
namespace {

// --help, -h and --version answer alone wherever they stand among the
// options, whatever else stands there, even a wrong option.
TEST(Settings, HelpAndVersionAnswerAloneAnywhereAmongTheOptions)
{
    struct Case {
        std::vector<std::string_view> words;
        Task task;
    };
    const Case cases[] = {
        {{"--name", "2", "--help", "x.cdf"}, Task::help},
        {{"--help", "--name", "2", "x.cdf"}, Task::help},
        {{"-h", "--name", "70000"}, Task::help},
        {{"x.cdf", "--tel", "3:nonsense", "--unknown", "-h"}, Task::help},
        {{"--name", "2", "x.cdf", "--version", "--help"}, Task::version},
        {{"--name=2", "--version"}, Task::version},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings_of(c.words).task, c.task) << c.words.front();
}

// The value of an option, and a word behind --, is no option.
TEST(Settings, AValueOrAnOperandIsNoOption)
{
    EXPECT_THROW(settings_of({"--note", "--help", "--name", "2", "x.cdf"}), UsageError);
    Settings settings = settings_of({"--name", "2", "--", "--help"});
    EXPECT_EQ(settings.task, Task::convert);
    EXPECT_EQ(settings.input, "--help");
}

} // namespace
} // namespace vcardroll
