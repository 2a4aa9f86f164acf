// Inside the file-system substitute: the status of a host entry as the
// system reports it. Only platform/ uses this header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace qor::os::fsimpl {

// The host's extended attribute that keeps the hidden, system and archive
// bits; it is not one of the file's OS/2 extended attributes.
constexpr char kAttrXattr[] = "user.qor.attrib";

// Status of the host entry Rel inside the directory open as DirFd, whose
// host path is Dir (or of the full path Rel with AT_FDCWD and an empty
// Dir). Symbolic links are followed; a dangling link is reported as itself.
// HostName decides the hidden bit by its leading dot; pass "" for the
// entries "." and "..".
int32_t StatHost(int DirFd, const std::string& Dir, const std::string& Rel, std::string_view HostName,
                 FileStatus& Info);

}  // namespace qor::os::fsimpl
