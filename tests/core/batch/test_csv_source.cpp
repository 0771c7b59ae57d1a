// The cells of a spreadsheet source as the batch data set holds them, and
// CSV files read in one pass.
#include "BatchFixture.h"
#include "core/batch/TBatchSource.h"
#include "core/data/TDataSet.h"
#include "core/report/TXlsWriter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// The cells as an SQL query of a table without column types gives them
// back: the independent measure of what the grid, the validation and the
// cases have always read (a null text for an empty cell and for NaN, whole
// numbers as 64-bit integers).
std::vector<QVariant> Queried(const QVariantList& cells) {
  const QString name = QStringLiteral("queried");
  std::vector<QVariant> back;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (c)")));
    for (const QVariant& cell : cells) {
      EXPECT_TRUE(q.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
      q.bindValue(0, cell);
      EXPECT_TRUE(q.exec());
    }
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT c FROM t ORDER BY rowid")));
    while (q.next())
      back.push_back(q.value(0));
  }
  QSqlDatabase::removeDatabase(name);
  return back;
}

} // namespace

// Whatever the kind of spreadsheet, each cell the run reads is held as a
// query of the same cell gives it; the file's own row number as a whole
// number.
TEST_F(BatchFixture, ASourcesCellsAreThoseAQueryOfThemGives) {
  const QString csv = Write("kinds.csv", "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,other\n"
                                         "North,\"F,1\",  ,wheat,1,Glyphosate,-inf,-0,2,1e400,\" 7 \",x\n"
                                         "\n"
                                         "\"\",F2,P2,,+3,\"say \"\"x\"\"\",.5,0x10,1e-320,-,,\n");
  const QString xls = dir.filePath("kinds.xls");
  {
    TXlsWriter w(xls);
    w.AddSheet(QLatin1String(TemplateSheet));
    const QStringList names = Header.trimmed().split(',');
    for (int c = 0; c < names.size(); ++c)
      w.SetText(0, c, names[c]);
    w.SetText(1, 0, "North");
    w.SetText(1, 1, "");
    w.SetNumber(1, 4, 1);
    w.SetNumber(1, 6, std::nan(""));
    w.SetNumber(1, 7, -0.0);
    w.SetNumber(1, 8, INFINITY);
    w.SetText(1, 9, " 14 ");
    w.Save();
  }
  for (const QString& path : {csv, xls}) {
    const TSourceTable read = path.endsWith(".csv") ? ReadCsvSource(path) : ReadWorkbookSource(path);
    ASSERT_EQ(Open(path), "") << path;
    const TDataSet& s = *data.aqryAPSbatch;
    ASSERT_EQ(s.RecordCount(), static_cast<int>(read.Rows.size())) << path;
    int compared = 0;
    for (int c = 0; c < read.Columns.size(); ++c) {
      const int f = s.FieldIndex(read.Columns[c]);
      if (read.Columns[c] == "other") {
        EXPECT_EQ(f, -1) << "a column the run does not read is left out";
        continue;
      }
      ASSERT_GE(f, 0) << read.Columns[c];
      QVariantList cells;
      for (const QVariantList& row : read.Rows)
        cells << row.value(c);
      const std::vector<QVariant> expected = Queried(cells);
      for (int r = 0; r < s.RecordCount(); ++r, ++compared)
        EXPECT_TRUE(SameCell(s.RowValue(r, f), expected[r]))
            << path << " row " << r << " column " << read.Columns[c] << ": " << Shown(s.RowValue(r, f)) << " not "
            << Shown(expected[r]);
    }
    EXPECT_GE(compared, 10) << path;
    const int own = s.FieldIndex(QLatin1String(SourceRowColumn));
    ASSERT_GE(own, 0);
    const QVariant first = s.RowValue(0, own);
    EXPECT_TRUE(SameCell(first, QVariant(qlonglong(2)))) << Shown(first);
  }
}

// Quoted fields (separators, doubled quotes, line breaks and text after the
// closing quote inside), blank lines and a last line without its line break
// give the cells and the file's own line numbers a spreadsheet program
// shows.
TEST_F(BatchFixture, CsvFieldsAndLineNumbersAreReadAsWritten) {
  const struct {
    const char* Name;
    QByteArray Content;
    QStringList Locations, Plots;
    QList<qlonglong> Lines;
  } cases[] = {
      {"quotes.csv",
       Header.toUtf8() + "\"say \"\"hi\"\"\",F1,\"P,1\"x y,c,1,Glyphosate,1,1,1,0,,\n"
                         "\"two\nlines\",F2,\"\",c,1,Glyphosate,1,1,1,0,,\n"
                         " ,\"\", ,,,,,,,,,\n"
                         "\"\"\"\",F3,P3,c,1,Glyphosate,1,1,1,0,,",
       {"say \"hi\"", "two\nlines", "\""},
       {"P,1x y", "", "P3"},
       {2, 3, 6}},
      {"crlf.csv",
       QString(Header).replace("\n", "\r\n").toUtf8() + "\r\nA,F,P1,c,1,Glyphosate,1,1,1,0,,\r\n"
                                                        "B,F,\"P\r\n2\",c,1,Glyphosate,1,1,1,0,,\r\n"
                                                        "C,F,P3,c,1,Glyphosate,1,1,1,0,\r\n",
       {"A", "B", "C"},
       {"P1", "P\r\n2", "P3"},
       {3, 4, 6}},
      {"end.csv", Header.toUtf8() + "A,F,P1,c,1,Glyphosate,1,1,1,0,1,", {"A"}, {"P1"}, {2}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Open(Write(c.Name, c.Content)), "") << c.Name;
    const TDataSet& s = *data.aqryAPSbatch;
    const int location = s.FieldIndex("location"), plot = s.FieldIndex("plot"),
              own = s.FieldIndex(QLatin1String(SourceRowColumn));
    QStringList locations, plots;
    QList<qlonglong> lines;
    for (int r = 0; r < s.RecordCount(); ++r) {
      locations << s.RowValue(r, location).toString();
      plots << s.RowValue(r, plot).toString();
      lines << s.RowValue(r, own).toLongLong();
    }
    EXPECT_EQ(locations, c.Locations) << c.Name;
    EXPECT_EQ(plots, c.Plots) << c.Name;
    EXPECT_EQ(lines, c.Lines) << c.Name;
  }
}

// When a file is wrong in more than one way, the message names the same
// fault whatever is found first: an unclosed quote, then a row with too
// many fields, then a column given twice.
TEST_F(BatchFixture, OfSeveralFaultsOfACsvFileTheSameOneIsNamed) {
  const QByteArray twice = "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,m\n";
  const QByteArray good = "A,F,P1,c,1,Glyphosate,1,1,1,0,,\n", wide = "A,F,P1,c,1,Glyphosate,1,1,1,0,,,,\n";
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Error;
  } cases[] = {
      {"open.csv", twice + wide + good + "\"A,F\n", "a quoted field is not closed"},
      {"wide.csv", twice + good + wide + wide, "line 3 has 14 fields, but the first line names 12 columns"},
      {"twice.csv", twice + good, "\"M\" is there twice (columns 8 and 12)"},
      {"blank.csv", " , ,\n\n", "the file is empty"},
  };
  for (const auto& c : cases) {
    const QString error = Open(Write(c.Name, c.Content));
    EXPECT_TRUE(error.contains(c.Error)) << c.Name << ": " << error;
    EXPECT_FALSE(data.aqryAPSbatch->Active()) << c.Name;
  }
}

// Every number of a CSV file is the one Qt's parser reads (the C locale),
// bit for bit, and a text it does not read as a number stays that text:
// edge cases and many generated decimals.
TEST_F(BatchFixture, CsvNumbersAreThoseQtsParserReads) {
  QStringList texts = {"0",
                       "-0",
                       "+0",
                       "-0.0",
                       "007",
                       "1.",
                       ".5",
                       "+.5",
                       "-.5",
                       ".",
                       "-",
                       "+",
                       "-.",
                       "1.2.3",
                       "--1",
                       "+-1",
                       "1e5",
                       "1E-5",
                       "1e400",
                       "1e-320",
                       "0x10",
                       "1_0",
                       "+inf",
                       "-inf",
                       "-nan",
                       "0.1",
                       "0.3",
                       " 2.5 ",
                       "4 2",
                       "1-",
                       "9007199254740993",
                       "123456789012345678901234567890",
                       "0.1000000000000000055511151231257827021181583404541015625",
                       "2.2250738585072011e-308",
                       "179769313486231570000000000000000000000000"};
  std::mt19937_64 random(22);
  for (int i = 0; i < 3000; ++i) {
    QString t = i % 3 == 0 ? QStringLiteral("-") : i % 7 == 0 ? QStringLiteral("+") : QString();
    const int digits = 1 + static_cast<int>(random() % 25), point = static_cast<int>(random() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += QChar('0' + static_cast<int>(random() % 10));
    }
    texts << t;
  }
  QByteArray csv = Header.toUtf8();
  for (const QString& t : texts)
    csv += "N,F,P,C,1,Glyphosate,1," + t.toUtf8() + ",1,0,,\n";
  ASSERT_EQ(Open(Write("numbers.csv", csv)), "");
  const TDataSet& s = *data.aqryAPSbatch;
  ASSERT_EQ(s.RecordCount(), texts.size());
  const int m = s.FieldIndex("M");
  for (int r = 0; r < texts.size(); ++r) {
    bool ok = false;
    const double number = QStringView(texts[r]).trimmed().toDouble(&ok);
    const QVariant expected = ok ? QVariant(number) : QVariant(texts[r]);
    EXPECT_TRUE(SameCell(s.RowValue(r, m), expected))
        << "\"" << texts[r] << "\": " << Shown(s.RowValue(r, m)) << " not " << Shown(expected);
  }
}
