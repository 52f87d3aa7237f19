-- Tutorial tuning; every value keeps its default.
params =
{
}
