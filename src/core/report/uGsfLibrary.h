#pragma once

// glib's headers use names Qt defines as macros: they come first.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QString>

// The functions of libgsf (and GObject's unref, which comes with it), named
// as the library names them. Opened on first use: see TLibraryOnDemand.
struct TGsf {
  decltype(&::gsf_input_stdio_new) gsf_input_stdio_new;
  decltype(&::gsf_infile_msole_new) gsf_infile_msole_new;
  decltype(&::gsf_infile_child_by_name) gsf_infile_child_by_name;
  decltype(&::gsf_input_size) gsf_input_size;
  decltype(&::gsf_input_read) gsf_input_read;
  decltype(&::gsf_output_stdio_new) gsf_output_stdio_new;
  decltype(&::gsf_outfile_msole_new) gsf_outfile_msole_new;
  decltype(&::gsf_outfile_new_child) gsf_outfile_new_child;
  decltype(&::gsf_output_write) gsf_output_write;
  decltype(&::gsf_output_close) gsf_output_close;
  decltype(&::gsf_output_is_closed) gsf_output_is_closed;
  decltype(&::gsf_output_error) gsf_output_error;
  decltype(&::gsf_output_set_error) gsf_output_set_error;
  decltype(&::g_object_unref) g_object_unref;
};

// libgsf, opened and initialised once (from any thread); nullptr, with the
// reason in `error`, when it cannot be opened.
const TGsf* Gsf(QString& error);
