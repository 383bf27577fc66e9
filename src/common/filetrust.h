#pragma once

#include <QString>

#include <optional>

// Whether users other than the one running the program could put a file of
// theirs in the place of one of ours. Whoever may rename the entries of a
// folder on a file's way from the root can swap the file, or a whole folder
// above it, for one of their own, whatever the file's own mode says.
//
// A file or folder is writable by others when everyone may write to it, or
// its group may and that group is not the owner's own private one: named as
// the owner, with no other user in it as a member or as their primary
// group (Debian's user-private groups, under whose umask 002 odbcinst and
// isql leave their files group-writable). Where the system cannot tell all
// its users for certain (users of a directory service), every group counts
// as others'.

// A folder whose entries users other than the one running the program may
// rename or replace.
struct ChangeableFolder {
    QString path;
    // It belongs to another user (than the running one and root); otherwise
    // its group or everyone may write to it, and it lacks the sticky bit
    // that would keep them to their own entries (as /tmp has it), or has it
    // and the entry on the way is theirs to make or change (sharedEntry).
    bool anotherOwner = false;
    // Where the folder has that sticky bit: the entry on the way in it
    // (the file, a link, or a folder below) that is missing, so that anybody
    // may make it first, or that belongs to another user, who may remove it
    // and make it anew (a link of theirs, pointing elsewhere). Empty
    // otherwise.
    QString sharedEntry;
    bool entryMissing = false;
};

// The first such folder from the one holding `path` up to the root, as
// the system resolves the path: every folder of it, and wherever a symbolic
// link stands (the file itself, or a folder in the middle), the folder that
// holds the link and every folder of the link's target up to the root.
// Every folder on the way counts: renaming any of them replaces all below
// it (a link among them), and a few dozen status calls cost nothing beside
// reading the file. Where the path leads nowhere, the folder in which its
// next entry is missing counts, and the folders past it are passed over.
std::optional<ChangeableFolder> folderOthersMayChange(const QString& path);

// Whether users other than the one running the program could change or
// replace the file at `path`: the file itself (writable by others as above,
// or another user's than the running one and root, who may change it
// whatever its mode says), or a folder on its way as above. None for a file
// that does not exist.
struct ChangeableFile {
    // Null: the file itself; otherwise the folder.
    std::optional<ChangeableFolder> folder;
};
std::optional<ChangeableFile> fileOthersMayChange(const QString& path);

// As fileOthersMayChange, and for a file that is not there, whether others
// could put one in its place: a folder on its way that they may change. For
// a file that a program reads whenever it is there.
std::optional<ChangeableFile> fileOthersMayChangeOrPut(const QString& path);
