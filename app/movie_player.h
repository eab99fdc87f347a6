#pragma once
// The movie player: one movie at a time, opened from a file, paced by its own frame rate and
// copied frame by frame into a 16-bit buffer through the platform's movie decoder, its sound
// played through the client's sound device.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
class MovieSound;
}

// Attaches the movie sound to the client's sound device (movies play silent when there is none)
// and marks the player ready.
void InitMovieSound();
// 0 when the movie opened; -1 when the sound is not ready or a movie is already open; -2 when the
// file cannot be read as a movie (one error line says why); -4 when opening failed unexpectedly.
// The movie is shown in width x height pixels, doubled or not: a larger picture is scaled down to
// fit them, keeping its shape.
int OpenMovie(const std::string& path, int width, int height, bool doubled);
// Shows the current frame (decoding the next one first when it is due) at (x, y) of a destination
// of pitchBytes / 2 x height pixels: 1, or 3 when this was the last frame or the movie has ended;
// 0 when no movie is open.
int CopyMovieFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y);
// The current frame's number, counted from 0; 0 when no movie is open.
uint32_t GetMovieFrameNumber();
// Closes the open movie; its sound stops with it.
void CloseMovie();
bool IsMoviePlaying();
// The open movie's sound; null when no movie is open or it plays silent.
platform::MovieSound* GetMovieSound();

// Test support: forgets the sound's readiness and closes any movie.
void ResetMoviePlayerForTest();
