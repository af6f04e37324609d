#pragma once

namespace corvalis {

struct AppContext;

// The repairs the main frame runs at every start. The money-order side and
// older data can still leave FTOs between states (a tray move, an
// extraction, a posting or a closing stopped half way); each repair finds
// such rows, brings them to the state they were heading for and seals what
// it closes. Each is one transaction: it is done whole or not at all, and
// on consistent data it changes nothing (the broad re-seals rewrite the
// same values).
namespace startup {

// An FTO of the backup tray whose payments already have an outcome goes
// back to the master tray, header and payments.
void returnSettledFtosFromBackupTray(AppContext& context);

// An FTO whose credits wait unposted in FinacleTransactions gets its
// extraction mark (the prepared day) back.
void restoreExtractionMarks(AppContext& context);

// Account mappings without an old account number are dropped.
void deleteMappingsWithoutOldAccount(AppContext& context);

// Mappings imported with the SOL ID in the old-account column: the user is
// told, the SOL IDs are listed in the viewer, and the rows are dropped.
void dropSwappedMappings(AppContext& context);

// A closed FTO with only part of its payments numbered: the rest take the
// FTO's form number and every payment is sealed again.
void numberRestOfClosedFtos(AppContext& context);

// Sealed payments of a transmitted, closed FTO that lack their form number.
void numberSealedPaymentsOfTransmittedFtos(AppContext& context);

// An FTO transmitted without an outcome is taken back to Processed and the
// closed FTOs are sealed again.
void reopenTransmittedFtosWithoutOutcome(AppContext& context);

// An FTO whose every payment has an outcome but no form number is closed.
void closeCompleteFtos(AppContext& context);

// A closed FTO whose payments are all settled gets its processing date and
// seal where they are missing; its payments are sealed again.
void completeSettledFtos(AppContext& context);

// Numbered FTOs whose seals were never written get them.
void sealNumberedFtos(AppContext& context);

// An FTO whose header was sealed but never closed is closed with the form
// number and processing date of its payments.
void closeSealedHeaders(AppContext& context);

} // namespace startup
} // namespace corvalis
