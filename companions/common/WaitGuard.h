#pragma once

#include <UICommon.h>

namespace vrn::common {

// Shows the busy cursor from its creation to its destruction. Guards nest:
// each one restores exactly the cursor that it set.
class WaitGuard : public IWaitGuard
{
public:
    WaitGuard();
    ~WaitGuard() override;

    WaitGuard(const WaitGuard &) = delete;
    WaitGuard &operator=(const WaitGuard &) = delete;
};

} // namespace vrn::common
