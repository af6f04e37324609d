#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace corvalis {

struct AppContext;

namespace reports {

// A re-generated FTO not yet extracted, as the tracking window offers it.
struct RegeneratedFto {
    QString msgSerial;
    QString ftoNumber;
    QString label; // the FTO number, with the serial where numbers repeat
};

// The re-generated FTOs of both trays whose DateUpd is null, tray by tray
// in FTO number order.
std::vector<RegeneratedFto> regeneratedFtosToTrack(AppContext& context);

// Writes "Regeneratedftostatus.txt" with every payment of the chosen FTO
// (master tray first, then backup tray) and shows it. An FTO found in
// neither tray, or without payments, gets no file and no message; returns
// whether a report was shown.
bool runRegeneratedFtoStatus(AppContext& context, const QString& msgSerial);

// Writes "RegeneratedFTOs.txt": the open re-generated payments of the master
// tray per FTO and old FTO number, for FTOs not closed or not extracted;
// shows it. Changes no data.
void runRegeneratedFtoSummary(AppContext& context, const QDate& asOn);

} // namespace reports
} // namespace corvalis
