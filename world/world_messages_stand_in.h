#pragma once
// The least of the weather that the world object messages call before the weather is built; the
// weather replaces it with the same name.

void StopWeather();
