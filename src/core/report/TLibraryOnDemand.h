#pragma once

#include <QLibrary>
#include <QString>
#include <initializer_list>
#include <utility>

// A shared library opened when first needed instead of at start-up, with
// the functions asked for resolved at once. The libraries of the workbook
// readers and writer bring a dozen more (GObject, GIO, libxml2, ...) that
// only an export or a batch source needs; linked, every start of the
// command-line tool would pay for loading them.
class TLibraryOnDemand {
 public:
  // A function pointer to fill, and the name of the function.
  struct TFunction {
    template <class F>
    TFunction(F& pointer, const char* name) : Pointer(reinterpret_cast<void**>(&pointer)), Name(name) {}
    void** Pointer;
    const char* Name;
  };

  // Opens the library by its file name (its soname) and resolves every
  // function; false, with the reason in Error(), when any step fails.
  bool Load(const QString& fileName, std::initializer_list<TFunction> functions) {
    library_.setFileName(fileName);
    if (!library_.load()) {
      error_ = QStringLiteral("the library %1 cannot be loaded (%2)").arg(fileName, library_.errorString());
      return false;
    }
    for (const TFunction& f : functions) {
      *f.Pointer = reinterpret_cast<void*>(library_.resolve(f.Name));
      if (!*f.Pointer) {
        error_ = QStringLiteral("the library %1 has no function %2").arg(fileName, QString::fromLatin1(f.Name));
        return false;
      }
    }
    return true;
  }
  const QString& Error() const { return error_; }

 private:
  QLibrary library_;
  QString error_;
};
