#pragma once
// A file's extended attributes (its ACL among them), for a save that replaces the file with
// a new one and must give the new file exactly what the old one had.

#include <QByteArray>

#include <map>
#include <optional>

// By name; the ACL is one of them ("system.posix_acl_access").
using Attributes = std::map<QByteArray, QByteArray>;

// Every attribute, or nothing when one cannot be read. A file system without attributes gives
// none. AttributesAt does not follow a link.
std::optional<Attributes> AttributesAt(const QByteArray& path);
std::optional<Attributes> AttributesOf(int fd);

// The file gets exactly these attributes, as far as the user may set them (an ACL only by
// the file's owner, security.* and trusted.* mostly only by root); the caller checks.
void GiveAttributes(int fd, const Attributes& wanted);
