/*
 * Sizes a chorus line and silences it before use.
 */
#include "dsp/CircularBuffer.h"

void CircularBuffer::prepare (int length)
{
    samples.assign ((std::size_t) length, 0.0f);
    writeIndex = 0;
}
