#include "AppArchive.h"

namespace AppArchive
{
Offer latestInternal()
{
    return { "1.0.13", "13" };
}

std::shared_ptr<const std::string> archive()
{
    return nullptr;
}
}
