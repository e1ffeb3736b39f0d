#include <gtest/gtest.h>

#include "kordu/kordu.h"
#include "tests/support/rig.h"

TEST(KorduCommandLine, Smoke) {
    rig::Rig r;
    auto res = r.run(kordu::main, "kordu", {"/Rh", "0", "A"});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.row(2), "");
}
