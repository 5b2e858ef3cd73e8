#pragma once
// The decoder's stdio: every file name it opens is mapped onto the in-memory
// files of one run (its input, its output and two standard streams).

#include "rawplugin/dcraw_file_interface.h"

#include <cstddef>
#include <memory>
#include <vector>

class DCRAWStd;
class DCRAWBuffer;

// The name the decoder is given for its input; its outputs are this name with
// an ending ("_INPUT_FILE.ppm", "_INPUT_FILE.thumb.jpg").
inline constexpr char kDCRAWInputName[] = "_INPUT_FILE";

class DCRAWFileSystem
{
public:
    DCRAWFileSystem();
    ~DCRAWFileSystem();
    DCRAWFileSystem(const DCRAWFileSystem&) = delete;
    DCRAWFileSystem& operator=(const DCRAWFileSystem&) = delete;

    DCRAWFileInterface* _fopen(const char* name, const char* mode);
    int _fclose(DCRAWFileInterface* file);
    // Items read; the rest of the buffer is zero-filled.
    std::size_t _fread(void* buffer, std::size_t size, std::size_t count, DCRAWFileInterface* file);
    // Items written.
    std::size_t _fwrite(const void* buffer, std::size_t size, std::size_t count,
                        DCRAWFileInterface* file);
    int _fseek(DCRAWFileInterface* file, qint64 offset, int whence);
    qint64 _ftell(DCRAWFileInterface* file);
    int _feof(DCRAWFileInterface* file);
    int _getc(DCRAWFileInterface* file);
    int _putc(int c, DCRAWFileInterface* file);
    int _fputc(int c, DCRAWFileInterface* file);
    char* _fgets(char* buffer, int n, DCRAWFileInterface* file);
    int _fprintf(DCRAWFileInterface* file, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    int _fscanf(DCRAWFileInterface* file, const char* format, ...);
    int _fileno(DCRAWFileInterface* file);
    // A new empty memory file, kept until the file system ends.
    DCRAWFileInterface* _tmpfile();

    DCRAWStd* const standard_output;
    DCRAWStd* const standard_error;
    DCRAWFileInterface* input = nullptr;
    DCRAWFileInterface* output = nullptr;

private:
    std::vector<std::unique_ptr<DCRAWBuffer>> temporaries;
};

// Kept for the kit's start-up; the file layer needs no set-up.
void DCRAW_initialize_fp();
