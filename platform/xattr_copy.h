// The extended attributes of a file (ACLs included) given to the file that replaces it.
#pragma once

namespace vigilor::platform {

// Gives `to` exactly the attributes of `from`: the missing ones copied, those it inherited (a
// default ACL of the directory) removed. False when any of that failed. A file system without
// extended attributes shows none, and nothing is to be done.
bool copy_xattrs(int from, int to);

}  // namespace vigilor::platform
