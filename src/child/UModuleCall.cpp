#include "UModuleCall.h"

#include "UChild.h"

#include <utility>

TModuleCall::TModuleCall(TFChild *child)
    : FChild(child)
{
    if (FChild)
        FChild->BeginModuleCall();
}

TModuleCall::~TModuleCall()
{
    if (FChild)
        FChild->EndModuleCall();
}

TModuleCall::TModuleCall(TModuleCall &&other) noexcept
    : FChild(std::exchange(other.FChild, nullptr))
{
}
