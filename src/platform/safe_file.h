#pragma once
// Opening the files the program writes in its working folder ("ping.log",
// "port.log", "service.log"). That folder may be shared with other users,
// who could plant a link there to make us write into a file of their
// choosing. So a file is opened without following a symbolic link, and is
// only written when it is a plain file of our own with no other name.
#include <filesystem>
#include <string>
#include <system_error>

namespace corvane {

// The refusal of a file that belongs to another user: a value of its own,
// since the open's own EPERM means something else (an immutable file or folder).
inline constexpr int kOtherUsersFile = 0x10000;

// Opens `path` for appending, creating it (mode 0644) when missing.
// Returns the descriptor, or -1 with `error` set: the errno of the open, or
// one of the refusals below. Nothing is written before the checks pass.
//   ELOOP            the name is a symbolic link
//   kOtherUsersFile  the file belongs to another user
//   EMLINK           the file has another name (a hard link)
//   ENODEV           not a plain file (a pipe, a device, ...)
int openOwnFileForAppend(const std::filesystem::path& path, int& error);

// Creates `path` afresh (mode 0644): an old file or link of that name is
// removed first, and the new file is made with O_EXCL, so it is always one
// we created. -1 with `error` set when it cannot be created.
int createOwnFile(const std::filesystem::path& path, int& error);

// The errors above, worded for the operator ("the file is a symbolic
// link"); other values as the system words them.
const std::error_category& ownFileCategory();

} // namespace corvane
