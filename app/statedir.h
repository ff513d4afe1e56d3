#pragma once
// The server's own directories: the state directory and those in it (the spool, the default
// file directory).
//
// A directory that is missing is made 0700 (those above it as need be, with the usual mode):
// the state keeps the jobs and the system's password hash, so only the server's user may look
// in. One that is there is left as it is, unless anyone may write in it or it belongs to
// another user, either of which refuses it: whoever else can write there could put links or
// a state file of their own in the server's way. New or not, it is refused too under a
// directory anyone may write in that has no sticky bit (/tmp has it), on the path as given or
// once its links are followed: anyone could rename it, or a directory on the way, and put a
// directory of their own in its place. A symbolic link to a directory is taken for the
// directory.
#include <string>

// Makes or checks the directory. An error text naming the directory, empty when good.
std::string Privatedir(const std::string& path);
