#pragma once
// The lock that makes two varnleague runs in one door's directory take turns
// ("VARNLEAG.lock" beside the door's files): a run waits up to a minute for another one,
// then gives up with a Failure.
#include <memory>

#include "platform/files/file_lock.h"
#include "platform/os/clock.h"

namespace league {

std::unique_ptr<platform::FileLock> TakeRunLock(platform::Clock& clock);

}  // namespace league
