#pragma once

#include <QString>

// Who reads what the program says of its database and its servers. At a
// workstation it is a user, who is told to call the administrator where
// only the administrator can help; the program's commands on a terminal
// (`corvalenta --check` and the others) are run by the administrator, who
// is told what to do instead of being told to tell themselves.
namespace db {

// The commands say so once, as they start; the window leaves it.
void setAdministratorReads(bool administrator);
bool administratorReads();

// The words for the reader: `forUser` at a workstation, `forAdministrator`
// on the administrator's terminal.
inline QString toReader(const QString& forUser, const QString& forAdministrator)
{
    return administratorReads() ? forAdministrator : forUser;
}

}  // namespace db
