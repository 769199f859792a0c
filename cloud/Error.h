#pragma once

#include <cstdint>

namespace MarnCloud
{
// The outcome of a login. Values 4 and 8 combine (12) only in the check of the credentials
// before any request; any value without a name is the HTTP status of the reply.
enum Error : std::int32_t
{
    success = 1,
    connectionFailed = 2,
    invalidEmail = 4,
    invalidPassword = 8,
    forbidden = 16
};
}
