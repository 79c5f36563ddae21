#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace storage {

// Creates every table, index, view and stored query of the question bank in an empty database. serviceNames are
// the testing services' TSName values; each gets its Question flag columns ("Is" + name + "Salesperson", and
// "Is" + name + "Broker" except for "Orvane", whose broker flag is IsOrvaneBrokerQ).
bool createSchema(sqlite3* db, const QStringList& serviceNames, QString* error = nullptr);

// Brings a bank made by an earlier build up to this one: adds the first-try answer and its saved copy to the
// questions (with the store, restore and erase queries that include them), and the indexes that read the pool by
// reference with their statistics. Each step is one transaction; a bank that has what a step adds skips it.
bool upgradeSchema(sqlite3* db, QString* error = nullptr);

// Takes the statistics of the pool index again; called whenever the pool is marked.
bool refreshPoolStatistics(sqlite3* db, QString* error = nullptr);

// The Question column that marks a question for a service's exam: "Is" + tsName + "Salesperson", "Is" + tsName +
// "Broker", or IsOrvaneBrokerQ for the broker exam of "Orvane".
QString examFlagColumn(const QString& tsName, bool salesperson);

} // namespace storage
