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

// The first such folder from the one holding `path` up to the root, along
// the path as given and along the path its symbolic links lead to. Every
// folder on the way counts: renaming any of them replaces all below it, and
// a dozen status calls cost nothing beside reading the file. Folders that
// do not exist are passed over.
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
