#pragma once

#include <QString>

namespace reports {

// The one output file `t.prn` that every report run and every export
// replaces. It lies in the working folder unless a folder has been set
// (tests set one of their own so that parallel runs do not share a file).
QString outputFilePath();

// Sets the folder of the output file; an empty folder means the working
// folder again.
void setOutputFolder(const QString& folder);

}  // namespace reports
