#include "run.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "failure.h"
#include "files.h"
#include "format.h"
#include "version.h"

namespace cdf {

namespace {

#ifdef _WIN32
constexpr std::string_view installed_example = "\nExample, in the folder that the zip unpacks to:\n"
                                               "  bin\\%s examples\\%s %s\n";
constexpr std::string_view manual = "\nThe whole story: %s.txt in that folder.\n";
#else
constexpr std::string_view installed_example
    = "\nExample, on the example export that the Debian package installs (an install\n"
      "into PREFIX puts it into PREFIX/share/doc/cdf-tools/examples):\n"
      "  %s /usr/share/doc/cdf-tools/examples/%s \\\n"
      "    %s\n";
constexpr std::string_view manual = "\nThe whole story: man %s\n";
#endif

constexpr std::string_view out_of_memory = "\n\aError: out of memory!\nAbnormal program termination.\n\n";

// Memory held back from a run's start and given up when memory runs out, so
// that the failure can still be thrown and told: the exception itself needs
// memory, which the C++ runtime's own reserve may lack at a tight limit. It
// comes from malloc, which fails without throwing, as even a nothrow new
// does not.
constexpr std::size_t reserve_size = std::size_t{32} * 1024;
void* reserve = nullptr;

void give_up_reserve()
{
    std::free(reserve);
    reserve = nullptr;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// Tells that memory ran out before the run's streams are there, or after
// they are taken down: straight to the descriptor, in the DOS text
// convention or, for a tool of its own wording, in the platform's text mode.
int report_out_of_memory(const RunOptions& options, const Wording* wording)
{
    static constexpr std::string_view dos_message
        = "\r\n\aError: out of memory!\r\nAbnormal program termination.\r\n\r\n";
    std::string_view message = wording != nullptr ? wording->out_of_memory : dos_message;
    if (wording == nullptr)
        use_binary_mode(options.err_fd);
    (void)write_all(options.err_fd, message.data(), message.size());
    return 1;
}

} // namespace

std::string banner(std::string_view name, NameComma comma)
{
    return format("\n*** This is %s%s Version %s, Copyright (c) %s", name,
        comma == NameComma::follows ? "," : "", version, year);
}

Run::Run(std::string_view record_number_line, const RunOptions& options, const Wording* wording)
    : out(options.out_fd),
      err_(options.err_fd, 1024),
      out_fd_(options.out_fd),
      err_fd_(options.err_fd),
      record_number_line_(record_number_line),
      wording_(wording),
      block_size_(options.block_size),
      kernel_(options.kernel)
{
    // A tool with a wording of its own speaks to people, with the
    // platform's line ends.
    if (wording_ != nullptr)
        err_.use_platform_line_ends();
}

void Run::note(std::string_view text)
{
    try {
        err_.write(text);
        err_.flush();
    } catch (const Failure&) {
    }
}

Input& Run::open(const std::string& name, std::string_view header)
{
    // Opened before the header is written, so that the header can't go
    // into the input; a failure to open is reported behind the header.
    std::optional<Failure> not_opened;
    try {
        input_.emplace(name, block_size_, *kernel_);
    } catch (Failure& failure) {
        not_opened = std::move(failure);
    }
    if (input_ && input_->is_same_file_as(err_fd_))
        throw Failure{"", Fault::error_is_input, name};
    note(header);
    if (not_opened)
        throw *not_opened;
    Input& input = *input_;
    if (!output_name_.empty()) {
        replaced_.emplace(output_name_);
        out.redirect(replaced_->fd(), output_name_);
    }
    // Writing onto the file being read would read the output back, on and on.
    if (replaced_ ? input.is_replaced_by(*replaced_) : input.is_same_file_as(out_fd_))
        throw Failure{
            format("\n\aError: input file \"%s\" is also the output file!\nAbnormal program termination.\n\n",
                name),
            Fault::output_is_input, name};
    return input;
}

void Run::output_to(const char* name)
{
    // "-" is standard output, as it is standard input as the input's name.
    output_name_ = name != nullptr && std::string_view(name) != "-" ? name : "";
}

int Run::answer(const Command& command, const About& about)
{
    out.use_platform_line_ends();
    err_.use_platform_line_ends();
    if (command.request == Request::help) {
        out.write(about.help);
        // The program's name, in lower case.
        std::string tool = ascii_lower(about.name);
        // The example's file name, and the arguments behind it on a line of
        // their own where the installed path makes the line long.
        std::string_view example = about.example;
        std::size_t blank = example.find(' ');
        out.write(format(installed_example, tool, example.substr(0, blank), example.substr(blank + 1))
            + format(manual, tool));
    } else if (command.request == Request::version) {
        out.write(format("%s (cdf-tools) %s\n", ascii_lower(about.name), CDF_BUILD_VERSION));
        if (about.writes_dos_files)
            out.write(format("writes the files of %s %s\n", about.name, version));
    } else {
        list_fields(command.operands.front(), about);
    }
    return 0;
}

// Lists the fields of the first data line, numbered as the tool numbers
// them; the last, which no separator follows, is marked.
void Run::list_fields(const std::string& name, const About& about)
{
    Input& input = open(name, "");
    const Record* data = input.next_record(Reading::data_lines);
    if (data == nullptr)
        throw Failure{format("\n\aNo data line (one that begins with D,\") in input file \"%s\"!\nAbnormal "
                             "program termination.\n\n",
                          name),
            Fault::no_data_line, name};
    // The record as the tool's own reading gives it for that line.
    std::string text;
    if (about.reading == Reading::keep_first)
        text.append("D").append(data->text().substr(0, record_max - 1));
    else
        text.append(data->text());
    std::vector<std::uint64_t> separator_starts;
    Record record = record_of_text(text, separator_starts, data->number()).from(about.field_start);
    for (FieldNumber n = 1;; ++n) {
        out.write(format("%i: ", n));
        try {
            out.write(record.field(n));
            out.write("\n");
        } catch (const MissingField& last) {
            out.write(last.rest.substr(0, last.rest.find('\n')));
            out.write("   (the last field, which can't be taken)\n");
            return;
        }
    }
}

int Run::execute(const std::function<int()>& body)
{
    int status = 1;
    // Out of memory also while a failure is reported.
    try {
        try {
            status = body();
        } catch (const Failure& failure) {
            note(wording_ != nullptr ? wording_->failure(failure) : failure.message);
        } catch (const MissingField& missing) {
            note(format("ERROR! Contact Author! loc is NULL!, c is %i\nCDFLINE is: %s\n", missing.number,
                     missing.rest)
                + format(record_number_line_, missing.record));
        }
    } catch (const std::bad_alloc&) {
        note(wording_ != nullptr ? wording_->out_of_memory : out_of_memory);
    }
    try {
        if (replaced_ && status == 0) {
            out.flush();
            replaced_->sync();
        }
        out.close();
        if (replaced_ && status == 0)
            replaced_->replace();
    } catch (const Failure& failure) {
        // A run that failed has told why already; the file it would replace
        // stays as it was.
        if (status == 0 || !replaced_)
            note(wording_ != nullptr ? wording_->failure(failure) : failure.message);
        status = 1;
    }
    replaced_.reset();
    input_.reset();
    return status;
}

int run_tool(std::string_view record_number_line, const RunOptions& options,
    const std::function<int(Run&)>& body, const Wording* wording)
{
    reserve_standard_streams();
    reserve = std::malloc(reserve_size);
    if (reserve == nullptr)
        return report_out_of_memory(options, wording);
    std::new_handler before = std::set_new_handler(give_up_reserve);
    int status = 1;
    try {
        Run run(record_number_line, options, wording);
        status = run.execute([&] { return body(run); });
    } catch (const std::bad_alloc&) {
        status = report_out_of_memory(options, wording);
    }
    std::set_new_handler(before);
    std::free(reserve);
    reserve = nullptr;
    return status;
}

} // namespace cdf
