// The window during a batch run: how late a 10 ms timer fires while the
// page loads the run (on the window's thread) and while the cases are
// calculated (off it), i.e. how long input would wait.
// Usage: bench_window_run TAVEX.sqlite   (a Tavex source, e.g. made by bench_batch_run)
#include "GuiTestSupport.h"
#include "gui/batch/TBatchPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TAVEX.sqlite\n", argv[0]);
    return 2;
  }
  TMainWindowFixture f;
  f.Prepare();
  if (!WriteSettings(*f.home, f.main, f.ai,
                     "UseApplicationScenarioBatchFile=true\nLoadInputDatabase=true\nApplicationScenarioBatchFileType="
                     "1\nDatabaseNameTavex_ASB=" +
                         QByteArray(argv[1]) + "\n"))
    return 1;
  f.Start();
  f.w->show();
  auto* page = Find<TBatchPage>(*f.w, "tsASB");
  auto* button = Find<QPushButton>(*f.w, "btnExportToExcel");

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  bool calculating = false, pressed = false;
  std::vector<double> loading, running, ending; // lateness in ms
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const double late = std::max(0.0, (now - last) / 1e6 - 10.0);
    // The first tick after the press waited for the loading, the first
    // after the run's end for the results.
    if (pressed) {
      loading.push_back(late);
      pressed = false;
    } else if (calculating && page->IsRunning())
      running.push_back(late);
    else if (calculating)
      ending.push_back(late);
    last = now;
  });
  // The page loads the run when the button is pressed: the probe sees that
  // wait as one late tick.
  QTimer::singleShot(0, [&] {
    last = clock.nsecsElapsed();
    button->click();
    calculating = pressed = true;
  });
  last = clock.nsecsElapsed();
  probe.start(10);
  const qint64 started = clock.nsecsElapsed();
  while (!calculating || page->IsRunning())
    app.processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = (clock.nsecsElapsed() - started) / 1e9;
  while (ending.empty())
    app.processEvents(QEventLoop::WaitForMoreEvents);
  probe.stop();
  const double runMax = running.empty() ? 0 : *std::max_element(running.begin(), running.end());
  std::printf("cases %d, press to results %.2f s; timer lateness (ms): loading %.1f; calculating median %.1f, "
              "max %.1f over %zu ticks; showing the results %.1f\n",
              Find<QProgressBar>(*f.w, "pbBatch")->maximum(), seconds, loading.empty() ? 0.0 : loading.front(),
              Median(running), runMax, running.size(), ending.front());
  f.Finish();
  return 0;
}
