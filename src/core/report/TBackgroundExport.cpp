/*
 * Runs the export's write on a jthread with the shared progress, keeping the dialogs it raises as
 * messages and turning exceptions into an error text. done_ is stored last, with release order, so
 * Outcome, Error and the messages are complete once Done is true. The destructor asks for a stop,
 * and the jthread joins.
 */
#include "core/report/TBackgroundExport.h"

TBackgroundExport::TBackgroundExport(TWrite write) {
  thread_ = std::jthread([this, write = std::move(write)] {
    TKeepingDialogs dialogs;
    {
      const TThreadDialogs scope(dialogs);
      try {
        outcome_ = write(&progress_);
      } catch (const EZelvanError& e) {
        failed_ = true;
        error_ = e.Message();
      } catch (const std::exception& e) {
        failed_ = true;
        error_ = QString::fromLocal8Bit(e.what());
      }
    }
    messages_ = std::move(dialogs.Messages);
    done_.store(true, std::memory_order_release);
  });
}

TBackgroundExport::~TBackgroundExport() {
  Cancel();
}
