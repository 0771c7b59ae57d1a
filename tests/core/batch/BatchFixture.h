// The batch tests' fixture: copies of the reference databases, connected,
// and a source opened from a file the test writes.
#pragma once

#include "TOtherProgram.h"
#include "TestSupport.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"

#include <QFile>
#include <numeric>

inline const QString Header = "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,DRIFTDITCH\n";
inline const QStringList ReportHead = {"* THE FOLLOWING PROBLEMS WERE FOUND IN THE APPLICATION SCENARIO BATCH FILE *",
                                       " The data can still be used but might lead to unreliable results",
                                       QString(76, '-')};

struct BatchFixture : ::testing::Test {
  TRecordingDialogs dialogs;
  QTemporaryDir dir;
  QString main, ai;
  Tdm data;
  TManager manager{data};

  void SetUp() override {
    const TReferenceCopies copies = CopyReferenceDatabases(dir);
    main = copies.Main;
    ai = copies.AI;
    // A dose range open at the top, as the examples of the range message have it.
    ASSERT_TRUE(TOtherProgram(main).Run("UPDATE variable SET range_max = NULL WHERE name = 'MSTACKED'"));
    ASSERT_TRUE(manager.ConnectMainDatabase(main));
    ASSERT_TRUE(manager.ConnectAIDatabase(ai));
    dialogs.Shown.clear();
  }
  QString Write(const QString& name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return f.fileName();
  }
  // Opens the file as a batch source of the kind its extension names; the
  // message on failure.
  QString Open(const QString& path) { return OpenBatchSource(data, manager, path, BatchSourceKindOf(path)); }
  std::vector<int> AllRows() {
    std::vector<int> rows(data.aqryAPSbatch->RecordCount());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
  }
  // The saved "Reference assessment" with its items, whose scheme and
  // scenarios the runs choose.
  void LoadReference(TPRA& pra) {
    TPRALoader loader(data);
    loader.SelectPRA(pra, loader.FindItem(PRA_ITEM_TYPE, "Reference assessment"));
    loader.LoadItems(pra);
  }
  TBatchValidation Validate(TBatchSourceKind kind) {
    return ValidateBatchSource(data, *data.aqryAPSbatch, AllRows(), kind, manager.Service->VariableList);
  }
};
