#pragma once

// What the in-patient status board reads: the wards with beds, the patients
// lying in them now, the stays of one episode and the bed map of a ward.
// Every function runs on an open connection; texts come back trimmed.

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace inpatient {

// A patient with a current stay ('ADMITTED'): his number as text and his name.
struct ListedPatient {
    QString number;
    QString name;
};
// The current stays of every ward (an empty `ward`) or of one ward, by name.
std::vector<ListedPatient> admittedPatients(db::Connection& c, const QString& ward = {});

// One stay of an episode as the history grid shows it: dates as dd/MM/yyyy,
// times as stored.
struct StayLine {
    QString bedNo, ward, doa, toa, dod, tod, status;
};
// The current stays of an episode, in stay-number order.
std::vector<StayLine> episodeStays(db::Connection& c, int episode);

// One button of the bed map: a bed number of the ward and whether it is
// taken ('T' occupied or 'B'). A number free in one category and taken in
// another comes twice.
struct MapBed {
    QString bedNo;
    bool taken = false;
};
// The distinct bed numbers and occupancies of a ward's current beds, in
// every category, by bed number as text (a free row before a taken one).
std::vector<MapBed> wardBedMap(db::Connection& c, const QString& ward);

}  // namespace inpatient
