// The platform's VPro configuration: four state items read from one status byte, the
// enable/disable/reset/lock writes, and the commit that REBOOT VPRO asks for. Results are
// lines of their own and distinct statuses, which become the exit code.
#pragma once

#include "kaldor/asset_item.h"

namespace kaldor {

class VProConfiguration : public ModelTag {
  public:
    explicit VProConfiguration(ItemContext& ctx) : ModelTag(ctx, "VPro Configuration: \n") {}

    // The buffer's text selects the item to show (all four when it names none).
    Status read(Buffer& buffer) override;
    // The buffer's text is the write argument, taken as typed (no argument file).
    Status write(Buffer& text) override;
    Status display(const Buffer& buffer) override;
    [[nodiscard]] Status commit();
};

}  // namespace kaldor
