#pragma once
// The signal dispositions the programs rely on, set by themselves whatever the BBS
// left: SIGPIPE ignored; SIGHUP and SIGTERM recorded as a hang-up (the line then
// reports carrier loss) and made visible to waits through a descriptor.
namespace platform {

void InstallSignalHandlers();
bool HangupReceived();
int HangupFd();  // readable once a hang-up was received; -1 before installation
void ResetHangupForTests();

}  // namespace platform
