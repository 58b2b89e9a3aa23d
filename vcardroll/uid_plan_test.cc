#include "uid_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace vcardroll {
namespace {

// Each name twice, the second time as a repeat, but where its first
// contact, every seventh, was passed over: few of them, held in memory, and
// so many that the parts by the first hex digit hold more than are found
// among at once, which are split again, and all of them spilled.
TEST(UidPlan, ARepeatIsMadeAgainWithItsLineUnlessTheContactBeforeWasPassedOver)
{
    for (int names : {5, 150000}) {
        UidPlan plan;
        // Of one to three blocks of SHA-1, which are hashed out of order.
        auto name = [&](int k) {
            return "contact " + std::to_string(k % names)
                + std::string(static_cast<std::size_t>(k % names % 3) * 50, 'x');
        };
        auto passed_over = [&](int k) { return k < names && k % 7 == 0; };
        for (int k = 0; k < 2 * names; ++k)
            plan.add(name(k), k + 1, !passed_over(k));
        plan.plan();
        for (int k = 0; k < 2 * names; ++k) {
            bool repeats = k >= names && !passed_over(k - names);
            std::string made = repeats ? name(k) + "\n" + std::to_string(k + 1) : name(k);
            ASSERT_EQ(plan.next(name(k), k + 1), name_based_uuid(uid_namespace, made)) << names << " " << k;
        }
    }
}

} // namespace
} // namespace vcardroll
