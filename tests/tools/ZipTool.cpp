// Command-line access to ZipFile for the interoperability test:
//   ZipTool write <archive> (<entry name> <file>)...   stores each file under its entry name
//   ZipTool read <archive>                             prints "<name> <hex bytes>" per entry,
//                                                      in directory order
// Exit code 0 on success, 1 with the error text on standard error otherwise.

#include "ziptool/ZipFile.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    try
    {
        const std::string mode = argc > 2 ? argv[1] : "";
        if (mode == "write" && argc % 2 == 1)
        {
            Meridane::zip::ZipFile zip;
            for (int i = 3; i + 1 < argc; i += 2)
            {
                std::ifstream input(argv[i + 1], std::ios::binary);
                if (!zip.AddFile(argv[i], input))
                {
                    std::cerr << "cannot add " << argv[i] << "\n";
                    return 1;
                }
            }
            std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
            zip.WriteToStream(output);
            return output.good() ? 0 : 1;
        }
        if (mode == "read" && argc == 3)
        {
            std::ifstream input(argv[2], std::ios::binary);
            const Meridane::zip::ZipFile zip(input);
            for (const auto& entry : zip.mDirectory)
            {
                std::cout << entry.mName << " ";
                for (const unsigned char c : zip.mContents.at(entry.mName))
                {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", c);
                    std::cout << hex;
                }
                std::cout << "\n";
            }
            return 0;
        }
        std::cerr << "usage: ZipTool write <archive> (<entry> <file>)... | read <archive>\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
