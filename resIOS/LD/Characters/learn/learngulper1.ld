{
    "GD": "learngulper1"
}
