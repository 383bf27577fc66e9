#pragma once

#include <QString>

#include <optional>

// Whether users other than the one running the program could put a file of
// theirs in the place of one of ours. Whoever may rename the entries of a
// folder on a file's way from the root can swap the file, or a whole folder
// above it, for one of their own, whatever the file's own mode says.

// A folder whose entries users other than the one running the program may
// rename or replace.
struct ChangeableFolder {
    QString path;
    // It belongs to another user (than the running one and root); otherwise
    // its group or everyone may write to it, and it lacks the sticky bit
    // that would keep them to their own entries (as /tmp has it).
    bool anotherOwner = false;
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
// replace the file at `path`: the file itself (writable by its group or by
// everyone, or another user's than the running one and root, who may change
// it whatever its mode says), or a folder on its way as above. None for a
// file that does not exist.
struct ChangeableFile {
    // Null: the file itself; otherwise the folder.
    std::optional<ChangeableFolder> folder;
};
std::optional<ChangeableFile> fileOthersMayChange(const QString& path);

// As fileOthersMayChange, and for a file that is not there, whether others
// could put one in its place: a folder on its way that they may change. For
// a file that a program reads whenever it is there.
std::optional<ChangeableFile> fileOthersMayChangeOrPut(const QString& path);
