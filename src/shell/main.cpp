// Program entry.
#include <allegro.h>

int main(int, char**)
{
    return 0;
}
END_OF_MAIN()
