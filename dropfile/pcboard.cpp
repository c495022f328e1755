// Stand-in for the PCBoard readers and writers until their own sources replace this file.
#include "dropfile/pcboard.h"

namespace dropfile {

ReadOutcome ReadPcboardSys(CallerRecord&, DropFileIo&) {
  return {ReadOutcome::Status::kErrorTrap, 53, 50};
}
ReadOutcome ReadUsersSys(CallerRecord&, DropFileIo&) {
  return {ReadOutcome::Status::kErrorTrap, 53, 50};
}
WriteOutcome WritePcboardSys(const CallerRecord&, DropFileIo&, const common::CivilTime&) {
  return {WriteOutcome::Status::kErrorTrap, 53, 50};
}
WriteOutcome WriteUsersSys(const CallerRecord&, DropFileIo&, const common::CivilTime&) {
  return {WriteOutcome::Status::kErrorTrap, 53, 50};
}

}  // namespace dropfile
