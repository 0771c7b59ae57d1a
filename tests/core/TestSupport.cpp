/*
 * Builds, fills and inspects SQLite files for the core tests, and records dialogs instead of
 * showing them. Every file access here goes through WithConnection, which opens a uniquely named
 * QSQLITE connection, runs a callable on it and removes the connection afterwards. TFixtureFile
 * fills a new file in its own temporary folder from SQL text such as MainFixtureSql or
 * PesticideFixtureSql. TCalcFixture builds its main file from the reference sources that
 * ReferenceSql reads, then connects a TManager to both files. CopyReferenceDatabases gives
 * writable copies of the built reference databases instead.
 */
#include "TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <stdexcept>

// Records the message, then takes the next scripted answer; with Answers {1} the first call
// returns 1 and later calls return defaultButton. The buttons argument is ignored.
int TRecordingDialogs::Show(TDialogKind kind, const QString& text, int /*buttons*/, int defaultButton) {
  Shown.append({kind, text});
  return Answers.isEmpty() ? defaultButton : Answers.takeFirst();
}

// Keeps the order in which the messages of that kind were shown.
QStringList TRecordingDialogs::Texts(TDialogKind kind) const {
  QStringList texts;
  for (const auto& [k, text] : Shown)
    if (k == kind) texts << text;
  return texts;
}

namespace {

// Runs `work` on a private connection to the file.
template <typename F> auto WithConnection(const QString& path, F work) {
  // A fresh UUID as the connection name keeps this connection from clashing with any other named
  // connection, including one held by the code under test.
  const QString name = QUuid::createUuid().toString();
  // Declared before db, so it is destroyed after it: the QSqlDatabase handle is gone when
  // removeDatabase runs, on normal return and on every throw alike.
  struct Remover {
    QString Name;
    ~Remover() { QSqlDatabase::removeDatabase(Name); }
  } remover{name};
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(path);
  if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
  // The callable must return a value because the result is returned; callers with nothing to give
  // return 0.
  auto result = work(db);
  db.close();
  return result;
}

} // namespace

// path_ is built from dir_, which works only because dir_ is declared before path_ and so is
// constructed first.
TFixtureFile::TFixtureFile(const QString& sql, const QString& fileName) : path_(dir_.filePath(fileName)) {
  WithConnection(path_, [&](QSqlDatabase& db) {
    // Splits only at ';' followed by a newline. For example, "A;\nB;\n" gives "A" and "B", and the
    // empty tail is skipped. A ';' in the middle of a line stays inside its statement.
    for (const QString& statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
      // Skips pieces that hold only whitespace, such as blank lines between two statements.
      if (statement.trimmed().isEmpty()) continue;
      QSqlQuery q(db);
      // The first failing statement stops the constructor, and the message names both the driver's
      // error and the statement.
      if (!q.exec(statement))
        throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + statement).toStdString());
    }
    return 0;
  });
}

QVariant QueryFile(const QString& path, const QString& sql) {
  return WithConnection(path, [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    // Only the first column of the first row is read; with no rows the result is an invalid
    // QVariant.
    return q.next() ? q.value(0) : QVariant();
  });
}

QStringList ColumnsOf(const QString& path, const QString& table) {
  return WithConnection(path, [&](QSqlDatabase& db) {
    QStringList columns;
    // A table that does not exist yields an empty record and so an empty list.
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
      columns << rec.fieldName(i);
    return columns;
  });
}

// The variable rows include one with an empty type, one with a NULL type, one with every req_
// column 0, and rows with a constant or a default. Each statement ends with ';' at a line end, as
// TFixtureFile's split needs.
const char* const MainFixtureSql = R"SQL(
CREATE TABLE variable (id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(6), topic VARCHAR(2), name VARCHAR(12),
  label VARCHAR(30), descr VARCHAR(150), unit VARCHAR(30), constant REAL, "default" REAL, decimals INTEGER,
  precision INTEGER, range_min REAL, range_max REAL, req_aq INTEGER NOT NULL DEFAULT 0, req_gw INTEGER NOT NULL DEFAULT 0,
  req_te INTEGER NOT NULL DEFAULT 0, req_be INTEGER NOT NULL DEFAULT 0, req_nt INTEGER NOT NULL DEFAULT 0,
  req_di INTEGER NOT NULL DEFAULT 0, ord_aq INTEGER, ord_gw INTEGER, ord_te INTEGER, ord_di INTEGER, option_id INTEGER,
  choice_id INTEGER, remarks TEXT);
INSERT INTO variable (type, topic, name, label, descr, unit, constant, "default", range_min, range_max, req_aq, req_gw,
  req_te, req_be, req_nt, req_di, option_id, choice_id, decimals, precision) VALUES
 ('INPUT', 'PE', 'KOC', 'Koc', 'Sorption on organic carbon', 'L/kg', NULL, NULL, 0, 1000000, -1, -1, 0, 0, 0, 0, NULL, 1, 2, 4),
 ('INPUT', 'PE', 'KOM', 'Kom', 'Sorption on organic matter', 'L/kg', NULL, NULL, 0, 1000000, -1, -1, 0, 0, 0, 0, NULL, 1, NULL, NULL),
 ('INPUT', 'PE', 'DT50S', 'DT50 soil', 'Half-life in soil', 'd', NULL, NULL, 0, NULL, -1, 0, -1, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'PE', 'MMOL', 'Molar mass', 'Molar mass', 'g/mol', NULL, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, 1, NULL, NULL, NULL),
 ('INPUT', 'PE', 'UNUSED', 'Unused', 'Used by no area', '-', NULL, NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'AP', 'M', 'Dose', 'Dose per application', 'g/ha', NULL, NULL, 0, 100000, -1, 0, -1, -1, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'AP', 'N', 'Applications', 'Number of applications', '-', NULL, 1, 1, 20, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'AP', 'APOPT', 'Optional', 'Optional application value', '-', NULL, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, 1, NULL, NULL, NULL),
 ('INPUT', 'SC', 'V', 'Volume', 'Water volume', 'm3', NULL, NULL, 0, 1000, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'SC', 'FOC', 'Foc', 'Organic carbon fraction', '-', NULL, 0.05, 0, 1, -1, 0, -1, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'SC', 'CONV', 'Conversion', 'Unit conversion', '-', 1000, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('OUTPUT', 'SC', 'PECSW', 'PEC', 'Concentration in water', 'ug/L', NULL, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INTER', 'SC', 'TMPX', 'Intermediate', 'Intermediate value', '-', NULL, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'SC', 'BEEF', 'Bee factor', 'Bees only', '-', NULL, NULL, NULL, NULL, 0, 0, 0, -1, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'SC', 'NTAF', 'NTA factor', 'NTA only', '-', NULL, NULL, NULL, NULL, 0, 0, 0, 0, -1, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'SC', 'GWDEPTH', 'Depth', 'Groundwater depth', 'm', NULL, NULL, NULL, NULL, 0, -1, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 ('INPUT', 'SC', 'DIETX', 'Diet', 'Dietary input', '-', NULL, NULL, NULL, NULL, 0, 0, 0, 0, 0, -1, NULL, NULL, NULL, NULL),
 ('INPHID', 'SC', 'PECGW_GW', 'PEC gw', 'Copied groundwater concentration', 'ug/L', NULL, NULL, NULL, NULL, 0, 0, 0, 0, 0, -1, NULL, NULL, NULL, NULL),
 ('', 'SC', 'EMPTYTYPE', 'x', 'x', 'x', NULL, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL),
 (NULL, 'SC', 'NULLTYPE', 'x', 'x', 'x', NULL, NULL, NULL, NULL, -1, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
CREATE TABLE application (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0,
  M REAL, N REAL);
INSERT INTO application (name, descr, readonly, M, N) VALUES ('Zeta spray', 'late', 0, 500, 2),
  ('Alpha spray', 'early', 0, 1000, NULL), ('Reference', 'protected', -1, 250, 1);
CREATE TABLE sc_aquatic (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0,
  V REAL, FOC REAL, CONV REAL);
INSERT INTO sc_aquatic (name, descr, V, FOC, CONV) VALUES ('Ditch', 'edge of field', 30, NULL, 5), ('Pond', 'still', NULL, 0.1, NULL);
CREATE TABLE sc_terrestrial (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0);
CREATE TABLE sc_groundwater (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0);
CREATE TABLE sc_dietary (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0);
CREATE TABLE sc_bees (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0);
CREATE TABLE sc_nta (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0);
CREATE TABLE pra (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, descr TEXT, readonly INTEGER DEFAULT 0,
  ai_id INTEGER, ap_id INTEGER, aq_id INTEGER, te_id INTEGER, gw_id INTEGER, di_id INTEGER, be_id INTEGER, nt_id INTEGER);
CREATE TABLE sorel_meta (id INTEGER PRIMARY KEY AUTOINCREMENT, "set" TEXT, region TEXT, region_descr VARCHAR(100),
  a0 REAL, a1 REAL, a2 REAL);
INSERT INTO sorel_meta ("set", region, region_descr, a0, a1, a2) VALUES ('Base', 'North', 'cool', 1.5, -0.2, 0.01);
)SQL";

// Two pesticides, the second with no DT50S.
const char* const PesticideFixtureSql = R"SQL(
CREATE TABLE EXPORT_0 (ID INTEGER PRIMARY KEY AUTOINCREMENT, AI_NAME TEXT, CASNR TEXT, KOC REAL, DT50S REAL);
INSERT INTO EXPORT_0 (AI_NAME, CASNR, KOC, DT50S) VALUES ('Mobilin', '1-1-1', 20, 60), ('Adsorbin', '2-2-2', 5000, NULL);
)SQL";

QString ReferenceSql(const QString& relativePath) {
  // The macro is a string literal, so it is joined with "/" at compile time.
  QFile f(QStringLiteral(ZELVAN_REFERENCE_SOURCES "/") + relativePath);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + relativePath.toStdString());
  return QString::fromUtf8(f.readAll());
}

// Members are built in declaration order: both files, then data, then manager, which takes *data.
// The AI file holds only an empty EXPORT_0 table.
TCalcFixture::TCalcFixture(const QString& extraSql)
    : main(ReferenceSql("main/schema.sql") + ReferenceSql("main/catalogue.sql") + extraSql, "main.sqlite"),
      ai("CREATE TABLE EXPORT_0 (ID INTEGER PRIMARY KEY AUTOINCREMENT, AI_NAME TEXT, CASNR TEXT);\n", "ai.sqlite"),
      data(std::make_unique<Tdm>()), manager(std::make_unique<TManager>(*data)) {
  // Short-circuits at the first failed step and throws, so no test runs on a half-connected
  // manager.
  if (!manager->ConnectMainDatabase(main.Path()) || !manager->ConnectAIDatabase(ai.Path()) || !manager->IsReady())
    throw std::runtime_error("calculation fixture did not connect");
}

// Members are destroyed in reverse order, so manager goes before the data it refers to.
TCalcFixture::~TCalcFixture() = default;

void TCalcFixture::Set(TTopic& topic, std::initializer_list<std::pair<const char*, double>> values) {
  for (const auto& [name, value] : values) {
    // Checking first turns a misspelt name into an exception that names it.
    if (!topic.FindValue(QLatin1String(name))) throw std::runtime_error(std::string("no value ") + name);
    topic.SetValue(QLatin1String(name), value);
  }
}

TReferenceCopies CopyReferenceDatabases(const QTemporaryDir& dir) {
  TReferenceCopies copies{dir.filePath(QStringLiteral("main.sqlite")), dir.filePath(QStringLiteral("ai.sqlite"))};
  const std::pair<const char*, QString*> files[] = {{ZELVAN_REFERENCE_DATABASES "/zelvan-main.sqlite", &copies.Main},
                                                    {ZELVAN_REFERENCE_DATABASES "/zelvan-ai.sqlite", &copies.AI}};
  for (const auto& [from, to] : files) {
    // QFile::copy does not overwrite an existing file. A failed copy records a test failure,
    // empties that path so the caller can tell which copy failed, and goes on to the other file.
    if (!QFile::copy(QLatin1String(from), *to)) {
      ADD_FAILURE() << "cannot copy " << from;
      *to = QString();
      continue;
    }
    // The copy keeps the source's permissions, so this makes it writable by the owner for tests
    // that change it.
    QFile::setPermissions(*to, QFile::ReadOwner | QFile::WriteOwner);
  }
  return copies;
}
