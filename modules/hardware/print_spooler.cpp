/*
 * Carries raw print jobs to the Windows spooler, converting Qt strings and integer handles to
 * their Win32 forms and each result to a SpoolerStatus. The caller keeps the order: open,
 * document, page, write, then the ends in reverse and close, passing along the handle that open
 * gave. The object holds no job state, so one instance is shared. Builds for other systems get a
 * null pointer, which callers must check.
 */
#include "modules/hardware/print_spooler.h"

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>
#ifdef _MSC_VER
#pragma comment(lib, "winspool.lib")
#endif
#endif

namespace hardware {

#ifdef _WIN32
namespace {

// Has to run directly on the result of the call, because another API call could overwrite the
// thread's last error.
SpoolerStatus status_of(BOOL succeeded) {
  if (succeeded) return {true, {}};
  const DWORD code = ::GetLastError();
  // FormatMessageW allocates this buffer itself, hence the address cast and the LocalFree. It
  // stays null when the system has no text for the code, and the number is reported instead.
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString message = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
  if (text) ::LocalFree(text);
  return {false, message};
}

HANDLE native(PrinterHandle handle) { return reinterpret_cast<HANDLE>(handle); }

class WindowsPrintSpooler : public PrintSpooler {
 public:
  SpoolerStatus OpenPrinter(const QString& printer_name, PrinterHandle* handle) override {
    std::wstring name = printer_name.toStdWString();
    HANDLE opened = nullptr;
    const SpoolerStatus status = status_of(::OpenPrinterW(name.data(), &opened, nullptr));
    if (status.ok) *handle = reinterpret_cast<PrinterHandle>(opened);
    return status;
  }
  SpoolerStatus StartDocPrinter(PrinterHandle handle, int level, const SpoolerDocInfo& info) override {
    // DOC_INFO_1W only points at its strings, so these copies must live until the call returns.
    std::wstring document = info.document_name.toStdWString();
    std::wstring output = info.output_file.toStdWString();
    std::wstring data_type = info.data_type.toStdWString();
    DOC_INFO_1W doc{document.data(), info.output_file.isEmpty() ? nullptr : output.data(), data_type.data()};
    // Success is a job number rather than a BOOL; zero means failure.
    return status_of(::StartDocPrinterW(native(handle), static_cast<DWORD>(level), reinterpret_cast<LPBYTE>(&doc)) != 0);
  }
  SpoolerStatus StartPagePrinter(PrinterHandle handle) override { return status_of(::StartPagePrinter(native(handle))); }
  SpoolerStatus WritePrinter(PrinterHandle handle, const QByteArray& data) override {
    DWORD written = 0;
    // WritePrinter wants a mutable pointer; data() on this copy detaches it, leaving the caller's
    // bytes untouched.
    QByteArray bytes = data;
    return status_of(::WritePrinter(native(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written));
  }
  SpoolerStatus EndPagePrinter(PrinterHandle handle) override { return status_of(::EndPagePrinter(native(handle))); }
  SpoolerStatus EndDocPrinter(PrinterHandle handle) override { return status_of(::EndDocPrinter(native(handle))); }
  SpoolerStatus ClosePrinter(PrinterHandle handle) override { return status_of(::ClosePrinter(native(handle))); }
};

}  // namespace

std::shared_ptr<PrintSpooler> default_print_spooler() {
  static const auto spooler = std::make_shared<WindowsPrintSpooler>();
  return spooler;
}
#else
std::shared_ptr<PrintSpooler> default_print_spooler() { return nullptr; }
#endif

}  // namespace hardware
