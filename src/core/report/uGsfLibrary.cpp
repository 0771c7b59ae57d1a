/*
 * Opens libgsf at run time and resolves the functions TGsf lists, once per process. The first call
 * to Gsf builds a function-local static TLoadedGsf, whose constructor loads the library through
 * TLibraryOnDemand, fills Functions and runs gsf_init when loading succeeds. Later calls return
 * the same table, or nullptr with the loader's error text.
 */
#include "core/report/uGsfLibrary.h"

#include "core/report/TLibraryOnDemand.h"

namespace {

// The handle and the resolved pointers live in one object, so the pointers never outlive the
// library that backs them.
struct TLoadedGsf {
  TLibraryOnDemand Library;
  TGsf Functions{};
  bool Ok = false;
  TLoadedGsf() {
    // gsf_init is resolved into a local rather than into TGsf because it is called only once,
    // here.
    void (*init)() = nullptr;
    TGsf& f = Functions;
    // Load is given each pointer together with the symbol name to fill it from; init is called
    // only after Load returns true.
    Ok = Library.Load(QStringLiteral(ZELVAN_GSF_LIBRARY), {{init, "gsf_init"},
                                                           {f.gsf_input_stdio_new, "gsf_input_stdio_new"},
                                                           {f.gsf_infile_msole_new, "gsf_infile_msole_new"},
                                                           {f.gsf_infile_child_by_name, "gsf_infile_child_by_name"},
                                                           {f.gsf_input_size, "gsf_input_size"},
                                                           {f.gsf_input_read, "gsf_input_read"},
                                                           {f.gsf_output_stdio_new, "gsf_output_stdio_new"},
                                                           {f.gsf_outfile_msole_new, "gsf_outfile_msole_new"},
                                                           {f.gsf_outfile_new_child, "gsf_outfile_new_child"},
                                                           {f.gsf_output_write, "gsf_output_write"},
                                                           {f.gsf_output_close, "gsf_output_close"},
                                                           {f.gsf_output_is_closed, "gsf_output_is_closed"},
                                                           {f.gsf_output_error, "gsf_output_error"},
                                                           {f.gsf_output_set_error, "gsf_output_set_error"},
                                                           {f.g_object_unref, "g_object_unref"}});
    if (Ok) init(); // its type system, once
  }
};

} // namespace

const TGsf* Gsf(QString& error) {
  static const TLoadedGsf loaded; // thread-safe, once
  // A failed load is kept: every later call reports the same error again without retrying.
  if (!loaded.Ok) {
    error = loaded.Library.Error();
    return nullptr;
  }
  return &loaded.Functions;
}
